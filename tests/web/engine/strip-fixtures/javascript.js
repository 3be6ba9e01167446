// comment
const re = /[/*']/g; // gone
const q = x / 2; // division, gone
const t = `multi
// in template

`; /* gone */
if (typeof /"/ === 'object') {} // gone
return /a\/b"/i.test(s) // gone
