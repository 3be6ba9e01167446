// comment
def p = ~/a"b/ // gone
def s = """
// in
"""
def t = '''x // in''' /* gone */
def d = a / b // gone
