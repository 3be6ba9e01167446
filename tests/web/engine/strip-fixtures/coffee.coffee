# comment
###
block
###
s = """
# in
"""
t = 'a # in' # gone
