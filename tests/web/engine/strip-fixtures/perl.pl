# comment
my $n = $#list; # gone
my $s = "a # in";
=head1 NAME

gone

=cut
print "x"; # gone
# rules of the profile, one case each
x = "a # in" # gone
x = "a
# in

" # gone
x = "a\" # in" # gone
x = 'a # in' # gone
x = 'a
# in

' # gone
x = 'a\' # in' # gone
x = 1 # gone
x = 1#gone
x = $#b
__END__
gone
