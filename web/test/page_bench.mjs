// The web page's cost per scene: the average wall time of a whole frame (step, drawing, text, panel) in headless
// Chromium, and the engine's average step time in the page beside the native build's (`qorvath run`).
// Usage: node page_bench.mjs PAGE_DIR NATIVE_QORVATH [steps]
import { resolve } from 'node:path';
import { call, nativeRun, openPage } from './PageDriver.mjs';

const [pageDir, nativeQorvath, stepsText] = process.argv.slice(2);
const steps = Number(stepsText || 600);
const frameCount = 120;
const sceneCount = 50;

const { page, close } = await openPage(pageDir);
try {
    console.log(`scene | title | frame ms (page) | step ms (page) | step ms (native) | page / native`);
    const ratios = [];
    for (let scene = 0; scene < sceneCount; scene += 1) {
        const frame = await call(page, 'qxWebFrameMilliseconds', 'number', [scene, frameCount]);
        const title = await call(page, 'qxWebSceneTitle', 'string');
        const webStep = await call(page, 'qxWebStepMilliseconds', 'number', [scene, steps]);
        const out = nativeRun(resolve(nativeQorvath), scene, steps);
        const nativeStep = Number(/^\s+step\s+([0-9.]+)/m.exec(out)[1]);
        const ratio = nativeStep > 0.02 ? webStep / nativeStep : NaN;
        if (!Number.isNaN(ratio)) ratios.push(ratio);
        console.log(`${scene} | ${title} | ${frame.toFixed(3)} | ${webStep.toFixed(3)} | ${nativeStep.toFixed(3)} | ` +
            `${Number.isNaN(ratio) ? '-' : ratio.toFixed(2)}`);
    }
    ratios.sort((a, b) => a - b);
    console.log(`median page / native step ratio over ${ratios.length} scenes above 0.02 ms: ` +
        `${ratios[Math.floor(ratios.length / 2)].toFixed(2)}`);
} finally {
    await close();
}
