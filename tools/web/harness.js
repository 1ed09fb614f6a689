// Headless chromium or Firefox for the page's tests and its benchmark: the
// system's browser with a fresh profile, kept off the network's services,
// and its pages watched for every request (the workers' too) and every
// error or warning that the page or its workers log. LNSERIES_BROWSER names
// the browser: chromium (the default) or firefox (Firefox ESR, driven
// through WebDriver BiDi).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// The driver is installed by `npm ci --prefix tools/web` (tools/install-packages does it).
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  console.error('The browser driver is missing: run `npm ci --prefix tools/web --no-audit --no-fund` first.');
  throw error;
}

const BROWSER = process.env.LNSERIES_BROWSER || 'chromium';
if (!['chromium', 'firefox'].includes(BROWSER)) throw new Error(`LNSERIES_BROWSER=${BROWSER}: chromium or firefox`);

// The browser and a function that closes it and removes its profile.
async function launchBrowser() {
  return BROWSER === 'firefox' ? launchFirefox() : launchChromium();
}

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
  return {browser, close: closing(browser, profile)};
}

async function launchFirefox() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lnseries-profile-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.LNSERIES_FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: {
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
      'extensions.update.enabled': false,
    },
  });
  return {browser, close: closing(browser, profile)};
}

const closing = (browser, profile) => async () => {
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
};

// The processor time in milliseconds that the process `pid` and every
// process below it have taken, each with its threads, those ended too
// (Linux's /proc).
function processorMs(pid) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const fields = statFields(entry);
    if (fields) parents.set(entry, fields);
  }
  const tree = new Set([String(pid)]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [child, fields] of parents) {
      if (!tree.has(child) && tree.has(fields[1])) {
        tree.add(child);
        grew = true;
      }
    }
  }
  const tick = 1000 / 100; // the kernel's USER_HZ
  let ms = 0;
  for (const p of tree) {
    const fields = parents.get(p);
    if (fields) ms += (Number(fields[11]) + Number(fields[12])) * tick;
  }
  return ms;
}

// The fields of /proc/PID/stat after the command's name (state, parent,
// ...; utime and stime at 11 and 12), or null for a process gone.
function statFields(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch (error) {
    return null;
  }
}

// The browser, with the page file at pagePath copied alone into an empty
// folder. open(url, {width, height}) opens a tab watched into `seen`:
// {requests: [url], problems: [text]}; fileUrl(query) is the copy's address.
async function startHarness(pagePath) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lnseries-page-'));
  const name = path.basename(pagePath);
  fs.copyFileSync(pagePath, path.join(folder, name));
  const {browser, close: closeBrowser} = await launchBrowser();
  const seen = {requests: [], problems: []};

  async function open(url, {width, height} = {}) {
    const page = await browser.newPage();
    if (width) await page.setViewport({width, height: height || 900});
    page.on('request', (request) => seen.requests.push(request.url()));
    const note = (message) => {
      if (message.type() === 'error' || message.type() === 'warn') seen.problems.push(message.text());
    };
    page.on('console', note);
    page.on('workercreated', (worker) => worker.on('console', note));
    page.on('pageerror', (error) => seen.problems.push(String(error)));
    await page.goto(url);
    return page;
  }

  const close = async () => {
    await closeBrowser();
    fs.rmSync(folder, {recursive: true, force: true});
  };
  return {
    browser, seen, open, close, folder, name,
    // The processor time of the browser's processes so far, in ms.
    processorMs: () => processorMs(browser.process().pid),
    fileUrl: (query = '') => 'file://' + path.join(folder, name) + query,
  };
}

// Downloads of the browser into a fresh folder, as a user would save them:
// saved(page, selector, name) clicks the selector and gives the bytes of the
// file `name` once it is there; remove() removes the folder.
async function downloadsOf(browser) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lnseries-downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
  const saved = async (page, selector, name) => {
    await page.click(selector);
    const file = path.join(folder, name);
    for (let i = 0; i < 200 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 100));
    return fs.readFileSync(file);
  };
  return {saved, remove: () => fs.rmSync(folder, {recursive: true, force: true})};
}

// For a file of node:test tests: the harness of the page at pagePath,
// started before the file's first test and closed after its last. Its
// fields are there once the tests run.
function harnessForTests(pagePath = process.env.LNSERIES_PAGE) {
  const {before, after} = require('node:test');
  const harness = {};
  before(async () => {
    Object.assign(harness, await startHarness(pagePath));
  });
  after(async () => {
    if (harness.close) await harness.close();
  });
  return harness;
}

// The options of a test that needs chromium's DevTools protocol (its
// downloads, media emulation, accessibility tree, metrics): skipped in
// Firefox.
const CHROMIUM_ONLY = BROWSER === 'chromium' ? {} : {skip: 'chromium only'};

// The program's first prompt, which a fresh run shows first.
const PROMPT_X = 'Введите х в интервале от (-1, 1): ';

// Waits until the page's screen shows `part` somewhere.
async function screenIncludes(page, part, timeout = 30000) {
  await page.waitForFunction((t) => document.getElementById('screen').textContent.includes(t),
    {timeout, polling: 20}, part);
}

// Each line typed where the keyboard's focus is, then Enter.
async function typeLines(page, lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
  }
}

module.exports = {startHarness, downloadsOf, browserKind: BROWSER, CHROMIUM_ONLY, harnessForTests, PROMPT_X,
                  screenIncludes, typeLines};
