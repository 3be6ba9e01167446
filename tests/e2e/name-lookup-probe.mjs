// Run by name-lookups.test.js inside a network namespace of its own, whose resolver is
// 127.0.0.1: answers every name query with "no such name", records the names asked for,
// leads the page to links of named hosts and prints, as JSON, what the resolver saw.
import dgram from 'node:dgram';
import dns from 'node:dns/promises';

import { startApp } from './harness.js';

// The name asked for in a DNS query: its labels, from byte 12 on.
function queriedName(packet) {
  const labels = [];
  for (let at = 12; at < packet.length && packet[at] !== 0; at += packet[at] + 1) {
    labels.push(packet.subarray(at + 1, at + 1 + packet[at]).toString('latin1'));
  }
  return labels.join('.');
}

async function startResolver() {
  const names = new Set();
  const resolver = dgram.createSocket('udp4');
  resolver.on('message', (packet, from) => {
    names.add(queriedName(packet));
    const answer = Buffer.from(packet);
    answer[2] = 0x81; // a response, recursion desired
    answer[3] = 0x83; // recursion available, no such name
    resolver.send(answer, from.port, from.address);
  });
  await new Promise((resolve) => resolver.bind(53, '127.0.0.1', resolve));
  return { names, close: () => resolver.close() };
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const resolver = await startResolver();
const url = (name) => `http://${name}.quirewise.test/`;

const app = await startApp();
const seen = {};
try {
  await app.run(() => {
    window.addNamedLink = (href, attributes) => {
      const a = Object.assign(document.createElement('a'), { href, textContent: 'named', className: 'named-link' }, attributes);
      a.style.cssText = 'position: fixed; left: 10px; top: 10px; z-index: 99999; padding: 10px; background: white;';
      document.body.append(a);
      return a;
    };
  });
  const cases = [
    ['link', (href) => { window.addNamedLink(href).click(); }],
    ['link-in-a-new-window', (href) => { window.addNamedLink(href, { target: '_blank' }).click(); }],
    ['clicked-link', (href) => { window.addNamedLink(href); }, '.named-link'],
    ['dns-prefetch', (href) => { document.head.append(Object.assign(document.createElement('link'), { rel: 'dns-prefetch', href })); }],
    ['preconnect', (href) => { document.head.append(Object.assign(document.createElement('link'), { rel: 'preconnect', href })); }],
  ];
  for (const [name, lead, clicked] of cases) {
    await app.run(lead, url(name));
    if (clicked) await app.click(clicked);
    await delay(600);
    seen[name] = await app.run(() => {
      document.querySelectorAll('.named-link').forEach((a) => a.remove());
      return location.href;
    });
  }
} finally {
  await app.quit();
}
// The resolver itself is reached: a lookup made here arrives.
await dns.lookup('control.quirewise.test').catch(() => {});
await delay(100);
resolver.close();
console.log(JSON.stringify({ pages: seen, names: [...resolver.names].sort() }));
