// Opens the web testbed in headless Chromium from a local server and checks it as a user would see it.
// Usage: node browser_test.mjs PAGE_DIR NATIVE_QORVATH
// Prints one line per check and "N passed, N failed"; the exit status is 1 when any check failed.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { call, clickPanelItem, frames, nativeHash, nativeRun, openPage, panelItem, until } from './PageDriver.mjs';

const [pageDir, nativeQorvath] = process.argv.slice(2).map((p) => (p ? resolve(p) : p));
const sceneCount = 50;
// Hovercar suspension (random terrain, springs) and Dominos (stacking, joints, friction, sleeping).
const hashScenes = [0, 44];
const hashSteps = 300;
const dragScene = 37; // Bridge

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
    if (ok) {
        passed += 1;
        console.log(`PASS ${name}`);
    } else {
        failed += 1;
        console.log(`FAIL ${name}${detail ? `: ${detail}` : ''}`);
    }
}

const callString = (page, name, text) =>
    page.evaluate((n, t) => Module.ccall(n, 'number', ['string'], [t]), name, text);

// The canvas's pixels of a rectangle as [r, g, b, a, ...].
const canvasPixels = (page, x, y, w, h) =>
    page.evaluate(
        (x, y, w, h) => {
            const source = document.getElementById('canvas');
            const copy = document.createElement('canvas');
            copy.width = source.width;
            copy.height = source.height;
            const context = copy.getContext('2d');
            context.drawImage(source, 0, 0);
            return Array.from(context.getImageData(x, y, w, h).data);
        },
        x,
        y,
        w,
        h,
    );

// A page opened on a scene's address: the scene runs, the address follows the user's switches, the canvas follows
// the window, every control runs without a word on the console, and Escape stops the frames and says so.
async function addressAndControls() {
    const { page, errors, close } = await openPage(pageDir, '?scene=pyramid');
    try {
        await frames(page, 10);
        const title = await call(page, 'qxWebSceneTitle', 'string');
        const search = () => page.evaluate(() => location.search);
        check('?scene=pyramid opens the Pyramid', title === 'Pyramid' && (await search()) === '?scene=pyramid',
            `title "${title}", address ${await search()}`);

        await page.focus('#canvas');
        await page.keyboard.press(']');
        await frames(page, 5);
        const next = await call(page, 'qxWebSceneName', 'string');
        check('the address follows the scene', next !== 'pyramid' && (await search()) === `?scene=${next}`,
            `scene ${next}, address ${await search()}`);

        await page.setViewport({ width: 900, height: 640 });
        await frames(page, 5);
        const canvas = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
        const shell = await call(page, 'qxWebWindowSize', 'string');
        check('the canvas follows the window', canvas.join(' ') === '900 640 900 640' && shell === '900 640',
            `canvas ${canvas.join(' ')}, testbed window ${shell}`);

        // A phone: three device pixels to a CSS pixel. The drawing buffer has them all, and the panel stays 200 CSS
        // pixels wide; then back to the plain window for the rest.
        await page.setViewport({ width: 390, height: 800, deviceScaleFactor: 3 });
        await frames(page, 5);
        const phone = await page.$eval('#canvas', (c) => [c.width, c.height, c.clientWidth, c.clientHeight]);
        const phoneView = await call(page, 'qxWebViewWidth', 'number');
        check('the drawing buffer follows the device pixel ratio, the panel its CSS size',
            phone.join(' ') === '1170 2400 390 800' && phoneView === 1170 - 3 * 200,
            `canvas ${phone.join(' ')}, view ${phoneView} pixels wide`);
        await page.setViewport({ width: 900, height: 640, deviceScaleFactor: 1 });
        await frames(page, 5);
        const restored = await call(page, 'qxWebViewWidth', 'number');
        check('and back at one pixel to a CSS pixel', restored === 700, `view ${restored} pixels wide`);

        // Every control once, keys, mouse, wheel and touch.
        const box = await page.$eval('#canvas', (c) => {
            const r = c.getBoundingClientRect();
            return { left: r.left, top: r.top };
        });
        const at = (x, y) => [box.left + x, box.top + y];
        for (const key of [' ', 'p', 'n', 'n', 'p', 'x', 'z', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home',
            'v', 'r', '[', ']', 'a', 'd', 'w']) {
            await page.keyboard.press(key);
            await frames(page, 2);
        }
        await page.mouse.move(...at(300, 300));
        await page.mouse.wheel({ deltaY: -120 });
        await frames(page, 2);
        await page.mouse.wheel({ deltaY: 120 });
        for (const [button, shift] of [['left', false], ['right', false], ['left', true]]) {
            if (shift) await page.keyboard.down('Shift');
            await page.mouse.move(...at(300, 300));
            await page.mouse.down({ button });
            for (let i = 1; i <= 5; i += 1) {
                await page.mouse.move(...at(300 + 10 * i, 300 - 5 * i));
                await frames(page, 1);
            }
            await page.mouse.up({ button });
            if (shift) await page.keyboard.up('Shift');
            await frames(page, 2);
        }
        const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY]);
        await page.touchscreen.touchStart(...at(300, 300));
        await page.touchscreen.touchMove(...at(340, 260));
        await page.touchscreen.touchEnd();
        await frames(page, 2);
        check('the controls scroll nothing', (await page.evaluate(() => [window.scrollX, window.scrollY])).join() ===
            scrolled.join() && scrolled.join() === '0,0');

        await page.keyboard.press('Escape');
        await frames(page, 3);
        const stoppedAt = await call(page, 'qxWebLiveWorldHash', 'string');
        await frames(page, 20);
        const later = await call(page, 'qxWebLiveWorldHash', 'string');
        const status = await page.$eval('#status', (s) => s.textContent);
        check('Escape stops the frames and says so on the page', stoppedAt === later && /stopped/.test(status),
            `world ${stoppedAt} then ${later}, status "${status}"`);
        check('a session of every control logs no errors or warnings', errors.length === 0,
            errors.slice(0, 5).join(' | '));
    } finally {
        await close();
    }
}

// Replaces the name in the panel's World section by typing, as a user would.
async function typeWorldPath(page, name) {
    const field = await panelItem(page, '##WorldPath');
    await page.mouse.click(field.x + field.w / 2, field.y + field.h / 2);
    await frames(page, 2);
    // A key at a time, each a few frames after the field shows the one before, as a user types: the panel gives
    // Dear ImGui a key's press and its release in frames of their own.
    const path = () => call(page, 'qxWebWorldPath', 'string');
    const press = async (key, then) => {
        await page.keyboard.press(key);
        const shown = await until(page, async () => (await path()) === then, 60);
        await frames(page, 4);
        return shown;
    };
    const old = await path();
    let ok = await press('End', old);
    for (let i = old.length - 1; i >= 0 && ok; i -= 1) ok = await press('Backspace', old.slice(0, i));
    for (let i = 1; i <= name.length && ok; i += 1) ok = await press(name[i - 1], name.slice(0, i));
    await page.keyboard.press('Enter');
    await frames(page, 3);
    return ok;
}

// The file the browser downloaded as `name` into `folder`, once it is complete; null when none comes.
async function downloaded(page, folder, name) {
    const path = join(folder, name);
    const done = await until(page, () => readdirSync(folder).includes(name), 600);
    return done ? path : null;
}

// Clicks Open world and picks `file` in the file chooser it opens.
async function openWorldFile(page, file) {
    const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 20000 }), clickPanelItem(page, 'Open world')]);
    await chooser.accept([file]);
}

// The panel's Save world and Open world on the page, and snapshots crossing between the native build and the page:
// the page's download steps natively to the page's hashes, and a native snapshot uploaded steps on the page to the
// native ones. Step counts are the scene's own (paused frames step nothing), so both sides step exactly as often.
async function worldFiles() {
    if (!nativeQorvath || !existsSync(nativeQorvath)) {
        check('snapshots cross between the native build and the page', false, 'no native qorvath given');
        return;
    }
    const folder = mkdtempSync(join(tmpdir(), 'qx-web-worlds-'));
    const { page, errors, close } = await openPage(pageDir, '?scene=dominos');
    try {
        // Tall enough for the panel's World section, at one device pixel to a CSS pixel.
        await page.setViewport({ width: 1000, height: 900, deviceScaleFactor: 1 });
        const session = await page.browser().target().createCDPSession();
        await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
        const hash = () => call(page, 'qxWebLiveWorldHash', 'string');
        const stepIndex = () => call(page, 'qxWebStepIndex', 'number');
        const message = () => call(page, 'qxWebWorldFileMessage', 'string');
        const openedTitle = () => call(page, 'qxWebOpenedTitle', 'string');
        const same = (a, b) => a !== '' && b !== '' && BigInt(`0x${a}`) === BigInt(`0x${b}`);
        const runFrom = (file, steps) => nativeHash(nativeQorvath, ['run', '--from', file, '--steps', String(steps)]);
        const magic = (file) => readFileSync(file).subarray(0, 8).toString('latin1');
        const togglePause = async () => {
            await page.focus('#canvas');
            await page.keyboard.press('p');
            await frames(page, 3);
        };
        // Runs the paused page for a while and pauses it again; returns how many steps it took.
        const runAWhile = async () => {
            const from = await stepIndex();
            await togglePause();
            await frames(page, 45);
            await togglePause();
            return (await stepIndex()) - from;
        };

        // The page's own run of Dominos, saved as a snapshot and continued natively.
        await frames(page, 40);
        await togglePause();
        const typed = await typeWorldPath(page, 'from-page.qxsnap');
        const savedHash = await hash();
        await clickPanelItem(page, 'Save world');
        const saved = await downloaded(page, folder, 'from-page.qxsnap');
        check('Save world downloads a snapshot under the typed name',
            typed && saved !== null && magic(saved) === 'QXSNAP\r\n' &&
                (await message()) === 'Downloaded a snapshot as from-page.qxsnap',
            `typed ${typed}, file ${saved}, panel says "${await message()}"`);
        if (saved !== null) {
            const steps = await runAWhile();
            const pageHash = await hash();
            const nativeAtSave = runFrom(saved, 0);
            const nativeLater = runFrom(saved, steps);
            check(`the page's snapshot holds its world natively, and ${steps} more steps end alike`,
                steps > 0 && same(nativeAtSave, savedHash) && same(nativeLater, pageHash),
                `at the save page ${savedHash}, native ${nativeAtSave}; ${steps} steps on page ${pageHash}, ` +
                    `native ${nativeLater}`);
        }

        // A name ending in .json gives a JSON document, unless "exact snapshot" is ticked.
        await typeWorldPath(page, 'from-page.json');
        await clickPanelItem(page, 'Save world');
        const json = await downloaded(page, folder, 'from-page.json');
        let nativeLoads = false;
        if (json !== null) {
            nativeLoads = /bodies\/contacts\/joints = 24\//.test(
                execFileSync(nativeQorvath, ['load', json, '--steps', '0']).toString());
        }
        check('a .json name downloads a JSON document the native build loads',
            json !== null && readFileSync(json, 'utf8').trimStart().startsWith('{') && nativeLoads &&
                (await message()) === 'Downloaded a JSON document as from-page.json',
            `file ${json}, native load ${nativeLoads}, panel says "${await message()}"`);
        await clickPanelItem(page, 'exact snapshot');
        await typeWorldPath(page, 'exact.json');
        await clickPanelItem(page, 'Save world');
        const exact = await downloaded(page, folder, 'exact.json');
        await clickPanelItem(page, 'exact snapshot');
        check('with "exact snapshot" ticked a .json name downloads a snapshot',
            exact !== null && magic(exact) === 'QXSNAP\r\n', `file ${exact}, panel says "${await message()}"`);

        // A snapshot the native build wrote, uploaded: the page steps it to the native hashes.
        const native = join(folder, 'native.qxsnap');
        execFileSync(nativeQorvath, ['save', 'dominos', '--steps', '120', '-o', native, '--snapshot']);
        await openWorldFile(page, native);
        const opened = await until(page, async () => (await openedTitle()) === 'Opened: native.qxsnap');
        const openedHash = await hash();
        const nativeOpened = runFrom(native, 0);
        check('Open world uploads a native snapshot and runs it in a scene of its own, as natively',
            opened && (await message()) === 'Opened a snapshot from native.qxsnap' && same(openedHash, nativeOpened) &&
                (await call(page, 'qxWebWorldPath', 'string')) === 'native.qxsnap',
            `title "${await openedTitle()}", panel says "${await message()}", page ${openedHash}, native ${nativeOpened}`);
        const steps = await runAWhile();
        const pageHash = await hash();
        const nativeLater = runFrom(native, steps);
        check(`a native snapshot stepped ${steps} times on the page hashes as natively`,
            steps > 0 && same(pageHash, nativeLater), `page ${pageHash}, native ${nativeLater}`);

        // The JSON document the page wrote opens too, told apart by content whatever its name.
        const renamed = join(folder, 'document.qxsnap');
        if (json !== null) writeFileSync(renamed, readFileSync(json));
        await openWorldFile(page, renamed);
        const openedJson = await until(page, async () => /JSON document/.test(await message()));
        check('Open world tells a JSON document by its content',
            json !== null && openedJson && (await message()) === 'Opened a JSON document from document.qxsnap' &&
                (await openedTitle()) === 'Opened: document.qxsnap', `panel says "${await message()}"`);

        // What is no world is refused in the panel and the world runs on; so is JSON nested past the parser's
        // limit, which the parser throws on.
        for (const [name, text, said] of [
            ['garbage.txt', 'no world here', /^garbage\.txt is not a world document: /],
            ['deep.json', '['.repeat(5000), /^deep\.json is not a world document: /],
            ['cut.qxsnap', readFileSync(native).subarray(0, 100), /^cut\.qxsnap is not a usable world snapshot: /],
        ]) {
            const file = join(folder, name);
            writeFileSync(file, text);
            const before = await hash();
            await openWorldFile(page, file);
            const refused = await until(page, async () => said.test(await message()));
            check(`Open world refuses ${name} in the panel, the world unchanged`,
                refused && (await openedTitle()) === 'Opened: document.qxsnap' && (await hash()) === before,
                `panel says "${await message()}", title "${await openedTitle()}"`);
        }
        check('saving and opening log no errors or warnings', errors.length === 0, errors.slice(0, 5).join(' | '));
    } finally {
        await close();
        rmSync(folder, { recursive: true, force: true });
    }
}

async function main() {
    const { page, errors, close } = await openPage(pageDir);
    try {
        await frames(page, 10);

        // Frames advance: the live world moves from frame to frame.
        const before = await call(page, 'qxWebLiveWorldHash', 'string');
        await frames(page, 20);
        const after = await call(page, 'qxWebLiveWorldHash', 'string');
        check('frames advance', before !== after, `world hash stayed ${before}`);

        // Scene 0's title: exactly its glyphs' pixels in the title colour at the top left.
        const title = await call(page, 'qxWebSceneTitle', 'string');
        const expectedPixels = await callString(page, 'qxWebTextPixels', title);
        const band = await canvasPixels(page, 0, 0, 8 + 7 * title.length, 19);
        let titlePixels = 0;
        for (let i = 0; i < band.length; i += 4) {
            const [r, g, b] = [band[i], band[i + 1], band[i + 2]];
            if (Math.abs(r - 230) <= 8 && Math.abs(g - 153) <= 8 && Math.abs(b - 153) <= 8) titlePixels += 1;
        }
        check(
            `title "${title}" of scene 0 on the canvas`,
            title === 'Hovercar suspension' && titlePixels === expectedPixels && expectedPixels > 100,
            `${titlePixels} title-coloured pixels, ${expectedPixels} expected`,
        );

        // ']' walks through every scene and back to the first.
        await page.focus('#canvas');
        const walked = [];
        for (let i = 1; i <= sceneCount; i += 1) {
            await page.keyboard.press(']');
            await frames(page, 3);
            walked.push(await call(page, 'qxWebSceneIndex', 'number'));
        }
        const expectedWalk = Array.from({ length: sceneCount }, (_, i) => (i + 1) % sceneCount);
        check(`']' walks through all ${sceneCount} scenes`, JSON.stringify(walked) === JSON.stringify(expectedWalk),
            `indices ${walked.join(',')}`);

        // Dragging: press on a plank of the Bridge, pull it up, let go.
        while ((await call(page, 'qxWebSceneIndex', 'number')) !== dragScene) {
            await page.keyboard.press(']');
            await frames(page, 2);
        }
        await frames(page, 30);
        const box = await page.$eval('#canvas', (c) => {
            const r = c.getBoundingClientRect();
            return { left: r.left, top: r.top };
        });
        const [ax, ay] = (await call(page, 'qxWebScreenToWorld', 'string', [0, 0])).split(' ').map(Number);
        const [bx, by] = (await call(page, 'qxWebScreenToWorld', 'string', [100, 100])).split(' ').map(Number);
        const [wx, wy] = (await call(page, 'qxWebFirstDynamicBody', 'string')).split(' ').map(Number);
        const px = ((wx - ax) / (bx - ax)) * 100;
        const py = ((wy - ay) / (by - ay)) * 100;
        await page.mouse.move(box.left + px, box.top + py);
        await page.mouse.down();
        await frames(page, 2);
        const grabbed = (await call(page, 'qxWebDragging', 'number')) === 1;
        for (let i = 1; i <= 10; i += 1) {
            await page.mouse.move(box.left + px + 4 * i, box.top + py - 8 * i);
            await frames(page, 3);
        }
        await frames(page, 30);
        const [mx, my] = (await call(page, 'qxWebFirstDynamicBody', 'string')).split(' ').map(Number);
        await page.mouse.up();
        await frames(page, 2);
        const released = (await call(page, 'qxWebDragging', 'number')) === 0;
        check('dragging a body moves it with the mouse', grabbed && released && my > wy + 1.0,
            `grabbed ${grabbed}, released ${released}, from (${wx}, ${wy}) to (${mx}, ${my})`);

        // The page steps the same bits as the native build.
        for (const scene of hashScenes) {
            const webHash = await call(page, 'qxWebSceneHash', 'string', [scene, hashSteps]);
            let nativeHash = '';
            if (nativeQorvath && existsSync(nativeQorvath)) {
                const out = nativeRun(nativeQorvath, scene, hashSteps);
                const m = /world hash = ([0-9a-f]+)/.exec(out);
                nativeHash = m ? m[1] : '';
            }
            check(`scene ${scene} after ${hashSteps} steps hashes as natively`,
                nativeHash !== '' && BigInt(`0x${webHash}`) === BigInt(`0x${nativeHash}`),
                `page ${webHash}, native ${nativeHash || '(no native qorvath given)'}`);
        }

        check('the console logs no errors or warnings', errors.length === 0, errors.slice(0, 5).join(' | '));
    } finally {
        await close();
    }
    await addressAndControls();
    await worldFiles();
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
    console.log(`FAIL the page could not be driven: ${error.stack || error}`);
    console.log(`${passed} passed, ${failed + 1} failed`);
    process.exit(1);
});
