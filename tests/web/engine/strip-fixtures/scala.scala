/* a /* b */ c */ val x = 1 // gone
val s = """
// in
""" // gone
val c = '\'' // gone
