// The process entry: the application takes no command-line arguments.
#include "linux/startup.h"

int main() { return qw::linux_host::run(); }
