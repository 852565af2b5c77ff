// Serves a built page folder on 127.0.0.1 and opens it in headless Chromium, for the browser test and benchmark.
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Starts the server and the browser and loads the page (with `query` after its address); the errors and warnings
// the page logs are collected in `errors`.
export async function openPage(pageDir, query = '') {
    const root = resolve(pageDir);
    const server = createServer((request, response) => {
        const path = join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname));
        const file = path.endsWith('/') ? join(path, 'index.html') : path;
        if (!file.startsWith(root) || !existsSync(file)) {
            response.writeHead(404).end();
            return;
        }
        response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
        createReadStream(file).pipe(response);
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const browser = await puppeteer.launch({
        executablePath: process.env.QX_CHROMIUM || '/usr/bin/chromium',
        headless: true,
        args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--window-size=800,600'],
    });
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 600 });
    const errors = [];
    page.on('console', (message) => {
        // The browser's own notes on its software GPU driver are not the page's.
        const driverNote = /^\[\.WebGL-[0-9a-fx]+\]GL Driver Message/.test(message.text());
        if (!driverNote && ['error', 'warn', 'warning'].includes(message.type())) {
            errors.push(`${message.type()}: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => errors.push(String(error)));
    // Keep the drawing buffer after each frame so that the canvas can be read back.
    await page.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, attributes) {
            return getContext.call(this, type, Object.assign({}, attributes, { preserveDrawingBuffer: true }));
        };
    });
    await page.goto(`http://127.0.0.1:${server.address().port}/${query}`);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun === true, { timeout: 60000 });
    const close = async () => {
        await browser.close();
        server.close();
    };
    return { page, errors, close };
}

// Calls an exported C function of the page with number arguments.
export const call = (page, name, returns, args = []) =>
    page.evaluate((n, r, a) => Module.ccall(n, r, a.map(() => 'number'), a), name, returns, args);

// Waits for `count` of the browser's animation frames.
export async function frames(page, count) {
    for (let i = 0; i < count; i += 1) {
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done())));
    }
}

// What `qorvath run SCENE --steps N` prints natively: its world hash and average times.
export function nativeRun(qorvath, scene, steps) {
    return execFileSync(qorvath, ['run', String(scene), '--steps', String(steps)]).toString();
}

// Calls an exported C function of the page with one string argument.
export const callWithText = (page, name, returns, text) =>
    page.evaluate((n, r, t) => Module.ccall(n, r, ['string'], [t]), name, returns, text);

// Waits up to `limit` animation frames for `predicate()` to hold; returns whether it did.
export async function until(page, predicate, limit = 120) {
    for (let i = 0; i < limit; i += 1) {
        if (await predicate()) return true;
        await frames(page, 1);
    }
    return predicate();
}

// The panel item labelled `label` (its full Dear ImGui label) as the page last drew it, as { x, y, w, h } in the
// page's CSS pixels at one device pixel to a CSS pixel, or null when no frame draws it.
export async function panelItem(page, label) {
    let rect = null;
    await until(page, async () => {
        const text = await callWithText(page, 'qxWebPanelItem', 'string', label);
        if (text === '') return false;
        const [x, y, w, h] = text.split(' ').map(Number);
        rect = { x, y, w, h };
        return true;
    }, 30);
    return rect;
}

// Clicks the middle of a panel item with the mouse, as a user would, and gives the panel a few frames for it (it
// hands a press and its release to Dear ImGui in frames of their own).
export async function clickPanelItem(page, label) {
    const rect = await panelItem(page, label);
    if (rect === null) throw new Error(`the panel draws no "${label}"`);
    const origin = await page.$eval('#canvas', (c) => {
        const r = c.getBoundingClientRect();
        return [r.left, r.top];
    });
    await page.mouse.click(origin[0] + rect.x + rect.w / 2, origin[1] + rect.y + rect.h / 2);
    await frames(page, 4);
}

// The world hash `qorvath ARGS...` prints natively, or '' when it prints none.
export function nativeHash(qorvath, args) {
    const out = execFileSync(qorvath, args).toString();
    const m = /world hash = ([0-9a-f]+)/.exec(out);
    return m ? m[1] : '';
}
