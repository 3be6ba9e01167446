#!/usr/bin/env python3
# comment
def f():
    """Docstring # kept."""

    s = 'it\'s # in'  # gone
    t = """
# in a string

"""
    return "#"  # gone
# rules of the profile, one case each
x = """a # in""" # gone
x = """a
# in

""" # gone
x = """a\""" # in""" # gone
x = '''a # in''' # gone
x = '''a
# in

''' # gone
x = '''a\''' # in''' # gone
x = "a # in" # gone
x = "a
# gone
x = "a\" # in" # gone
x = 'a # in' # gone
x = 'a
# gone
x = 'a\' # in' # gone
x = 1 # gone
x = 1#gone
