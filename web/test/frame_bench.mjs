// The page's presented frames per scene: the browser's own animation frames (requestAnimationFrame timestamps)
// while the testbed runs as a user sees it, so that a slow frame shows as a long gap between two presented ones.
// Each scene is reached with ']' from the first, warmed up for a second (QX_WARMUP_FRAMES animation frames, 60), then
// timed over `frames` animation frames. Usage: node frame_bench.mjs PAGE_DIR [frames [scene...]]
import { frames as waitFrames, openPage } from './PageDriver.mjs';

const [pageDir, framesText, ...sceneTexts] = process.argv.slice(2);
const frameCount = Number(framesText || 120);
const warmUp = Number(process.env.QX_WARMUP_FRAMES || 60);
const scenes = sceneTexts.length > 0 ? sceneTexts.map(Number) : Array.from({ length: 50 }, (_, i) => i);

// Timestamps of `count` animation frames, taken inside the page so that no round trip to node falls between them.
const presented = (page, count) =>
    page.evaluate(
        (n) =>
            new Promise((done) => {
                const stamps = [];
                const tick = (t) => {
                    stamps.push(t);
                    if (stamps.length > n) done(stamps);
                    else requestAnimationFrame(tick);
                };
                requestAnimationFrame(tick);
            }),
        count,
    );

const { page, close } = await openPage(pageDir);
try {
    await page.focus('#canvas');
    console.log('scene | title | mean frame ms | worst frame ms | fps');
    let current = 0;
    for (const scene of scenes) {
        while (current !== scene) {
            await page.keyboard.press(']');
            current = (current + 1) % 50;
        }
        await waitFrames(page, warmUp);
        const title = await page.evaluate(() => Module.ccall('qxWebSceneTitle', 'string', [], []));
        const stamps = await presented(page, frameCount);
        const gaps = stamps.slice(1).map((t, i) => t - stamps[i]);
        const mean = gaps.reduce((a, b) => a + b, 0) / gaps.length;
        const worst = Math.max(...gaps);
        console.log(`${scene} | ${title} | ${mean.toFixed(1)} | ${worst.toFixed(1)} | ${(1000 / mean).toFixed(1)}`);
    }
} finally {
    await close();
}
