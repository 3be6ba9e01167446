/** Javadoc
 * gone */
class A { // gone
  String t = """
      // in a text block

      """; // gone
  char c = '\''; String s = "/* in */"; /* gone */
}
