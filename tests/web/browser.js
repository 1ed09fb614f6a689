// Headless chromium for the page's tests and its benchmark: the system's
// browser with a fresh profile, kept off the network's services.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// The driver is installed by `npm ci --prefix tests/web` (tools/install-packages does it).
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  console.error('The browser driver is missing: run `npm ci --prefix tests/web --no-audit --no-fund` first.');
  throw error;
}

// The browser and a function that closes it and removes its profile.
async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lnseries-profile-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  // As root, chromium starts only without its sandbox.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.LNSERIES_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, close};
}

module.exports = {launchChromium};
