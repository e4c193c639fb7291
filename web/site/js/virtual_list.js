// SPDX-License-Identifier: MIT
// A list that holds millions of lines and shows only the rows in sight.
// Past the height a browser lays out, the scroll bar moves through the
// lines in proportion instead of a pixel per pixel.

const mostHeight = 8_000_000;
// Rows drawn at most, however tall the list is laid out.
const mostRows = 400;

export class VirtualList {
  // rowOf(i) makes the element of line i.
  constructor(element, rowOf) {
    this.element = element;
    this.spacer = element.querySelector('.list-spacer');
    this.rows = element.querySelector('.list-rows');
    this.rowOf = rowOf;
    this.count = 0;
    this.rowHeight = 0;
    this.following = true;  // keeps to the end while lines come
    this.drawn = null;
    this.framed = false;
    element.addEventListener('scroll', () => {
      const bottom = element.scrollTop + element.clientHeight >= element.scrollHeight - 2;
      this.following = bottom;
      this.schedule();
    });
    new ResizeObserver(() => this.schedule(true)).observe(element);
  }

  // A new count of lines, or new lines altogether (reset).
  setCount(count, { reset = false } = {}) {
    this.count = count;
    if (reset) {
      this.following = true;
      this.drawn = null;
      this.element.scrollTop = 0;
    }
    this.schedule(reset);
  }

  // Redraws the rows in sight at the next frame.
  schedule(force = false) {
    if (force) this.drawn = null;
    if (this.framed) return;
    this.framed = true;
    requestAnimationFrame(() => {
      this.framed = false;
      this.draw();
    });
  }

  measure() {
    if (this.rowHeight > 0) return;
    const probe = this.rowOf(-1);
    this.rows.append(probe);
    this.rowHeight = probe.getBoundingClientRect().height || 18;
    probe.remove();
  }

  draw() {
    this.measure();
    const { element, rowHeight } = this;
    const fullHeight = this.count * rowHeight;
    const height = Math.min(fullHeight, mostHeight);
    this.spacer.style.height = `${height}px`;
    if (this.following) element.scrollTop = height;
    const inSight = Math.min(mostRows, Math.ceil(element.clientHeight / rowHeight) + 1);
    const top = element.scrollTop;
    let first;
    let offset;
    if (fullHeight <= mostHeight) {
      first = Math.floor(top / rowHeight);
      offset = first * rowHeight;
    } else {
      const travel = Math.max(1, height - element.clientHeight);
      first = Math.round((top / travel) * Math.max(0, this.count - inSight + 1));
      offset = top;
    }
    first = Math.max(0, Math.min(first, this.count - 1));
    const last = Math.min(this.count, first + inSight);
    const key = `${first}:${last}:${this.count}`;
    this.rows.style.transform = `translateY(${offset}px)`;
    if (key === this.drawn) return;
    this.drawn = key;
    const fragment = document.createDocumentFragment();
    for (let i = first; i < last; ++i) fragment.append(this.rowOf(i));
    this.rows.replaceChildren(fragment);
  }
}
