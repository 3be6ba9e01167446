// Print-only pages for the tests that call save_pdf_in_directory themselves (pass it to
// app.run), as the PDF road puts its pages in before it prints; `mark` tells one
// test's pages from another's.
export function installPrintPages(mark, pages) {
  document.getElementById('test-print-pages')?.remove();
  const root = document.createElement('div');
  root.id = 'test-print-pages';
  root.innerHTML =
    '<style>@media print { body > *:not(#test-print-pages) { display: none !important; } }' +
    ' #test-print-pages p { break-after: page; }</style>' +
    Array.from({ length: pages }, (_, i) => `<p>${mark} page ${i + 1}</p>`).join('');
  document.body.append(root);
  return true;
}

export function removePrintPages() {
  document.getElementById('test-print-pages')?.remove();
  return true;
}
