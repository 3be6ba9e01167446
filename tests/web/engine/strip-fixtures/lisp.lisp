; comment
#| a #| b |# c |# (x)
(print "a ; in") ; gone
