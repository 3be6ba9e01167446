// Script entry. Importing the window loads the engine, whose fixed tables are built as
// its modules load; the last step mounts the window into #app.
import { mountApp } from './ui/main-window.js';

mountApp();
