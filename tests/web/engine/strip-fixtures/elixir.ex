# comment
s = """
# in
"""
t = "a # in" # gone
c = 'x # in' # gone
