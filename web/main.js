// Script entry. Its last step mounts the window into #app.
const app = document.getElementById('app');
app.dataset.mounted = 'true';
app.textContent = 'quirewise';
