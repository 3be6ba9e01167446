// comment
let s: string = 'it\'s // in'; // gone
const re = (/["']/); /* gone */ let n = a / b / c; // gone
const t = `
/* in */
`;
