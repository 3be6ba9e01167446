/* a /* b */ c */ let x = 1 // gone
let s = """
// in

"""
let q = "say \"hi\" // in" // gone
