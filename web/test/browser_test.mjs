// Opens the web testbed in headless Chromium from a local server and checks it as a user would see it.
// Usage: node browser_test.mjs PAGE_DIR NATIVE_QORVATH
// Prints one line per check and "N passed, N failed"; the exit status is 1 when any check failed.
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { call, frames, nativeRun, openPage } from './PageDriver.mjs';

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
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
    console.log(`FAIL the page could not be driven: ${error.stack || error}`);
    console.log(`${passed} passed, ${failed + 1} failed`);
    process.exit(1);
});
