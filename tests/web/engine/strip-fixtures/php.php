<?php
// comment
# comment
$a = <<<EOT
# in // in
EOT;
$b = "x // in"; /* gone */
$c = $x#not a comment
;
