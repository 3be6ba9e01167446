// comment
package main
var s = `raw
// in

` // gone
var q = "a\"b // in" /* gone */
var r = '"' // gone
