# comment
#= a #= b =# c =# x = 1
s = """
# in
"""
t = "a # in" # gone
