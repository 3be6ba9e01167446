#!/usr/bin/env python3
# comment
def f():
    """Docstring # kept."""

    s = 'it\'s # in'  # gone
    t = """
# in a string

"""
    return "#"  # gone
