/* outer /* nested */ still comment */ val a = 1
val s = """
// in raw

""" // gone
val c = '"' // gone
