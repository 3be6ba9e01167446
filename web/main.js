// Script entry. Importing the window loads the engine, whose fixed tables are built as
// its modules load; then the window is mounted into #app, and once it has been drawn
// the engine's code is warmed for the first run.
import { mountApp } from './ui/main-window.js';
import { warmUp } from './ui/warm-up.js';

mountApp();
requestAnimationFrame(() => setTimeout(() => warmUp(), 0));
