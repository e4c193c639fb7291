// SPDX-License-Identifier: MIT
// The tally as a bar chart: hits per value, stacked by kind. A window wider
// than the chart adds neighbouring values into one bar.

const chartHeight = 160;
const colours = ['#4c72b0', '#8172b3', '#55a868', '#2f7f4f', '#dd8452', '#b55d24', '#c44e52',
  '#8c2d30'];

// rows: [value text, eight counts by kind, total] as the tally's table has them.
export function drawTallyChart(canvas, rows) {
  const width = Math.max(200, Math.floor(canvas.clientWidth || canvas.parentElement.clientWidth));
  const scale = window.devicePixelRatio || 1;
  const height = chartHeight;
  canvas.width = width * scale;
  canvas.height = height * scale;
  const context = canvas.getContext('2d');
  context.scale(scale, scale);
  context.clearRect(0, 0, width, height);
  if (rows.length === 0) return;

  const bars = Math.min(rows.length, width);
  const sums = Array.from({ length: bars }, () => new Array(8).fill(0));
  for (let r = 0; r < rows.length; ++r) {
    const bar = Math.floor((r * bars) / rows.length);
    for (let kind = 0; kind < 8; ++kind) sums[bar][kind] += rows[r][kind + 1];
  }
  const tallest = Math.max(1, ...sums.map((counts) => counts.reduce((a, b) => a + b, 0)));
  const barWidth = width / bars;
  for (let bar = 0; bar < bars; ++bar) {
    let top = height;
    for (let kind = 0; kind < 8; ++kind) {
      if (sums[bar][kind] === 0) continue;
      const h = (sums[bar][kind] / tallest) * (height - 4);
      context.fillStyle = colours[kind];
      context.fillRect(bar * barWidth, top - h, Math.max(1, barWidth - (barWidth > 3 ? 1 : 0)), h);
      top -= h;
    }
  }
}

export function kindColour(kind) {
  return colours[kind];
}
