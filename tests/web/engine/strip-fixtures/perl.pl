# comment
my $n = $#list; # gone
my $s = "a # in";
=head1 NAME

gone

=cut
print "x"; # gone
__END__
gone
