// SPDX-License-Identifier: MIT
// The page's side of a worker: calls answered by promises, in order.

let compiledModule = null;

// The engine's module, compiled once for every worker of the page; as it
// streams in where the server names its type, else from its bytes.
function compiled() {
  if (!compiledModule) {
    const url = new URL('../morvane-engine.wasm', import.meta.url);
    const fromBytes = () => fetch(url).then((response) => response.arrayBuffer())
      .then((bytes) => WebAssembly.compile(bytes));
    compiledModule = WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(fetch(url)).catch(fromBytes)
      : fromBytes();
  }
  return compiledModule;
}

export class EngineWorker {
  constructor() {
    this.worker = new Worker(new URL('./engine_worker.js', import.meta.url));
    this.nextId = 0;
    this.waiting = new Map();
    this.worker.onmessage = ({ data }) => {
      const promise = this.waiting.get(data.id);
      this.waiting.delete(data.id);
      if (data.error !== undefined) promise.reject(new Error(data.error));
      else promise.resolve(data.result);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      const error = new Error(event.message || 'the engine worker failed');
      for (const promise of this.waiting.values()) promise.reject(error);
      this.waiting.clear();
    };
    this.ready = compiled().then((module) => this.post({ module }));
  }

  post(message, transfer = []) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ ...message, id }, transfer);
    });
  }

  // Calls one of the worker's handlers once the module is in.
  async call(call, message = {}, transfer = []) {
    await this.ready;
    return this.post({ ...message, call }, transfer);
  }

  // Ends the worker at once, whatever it is computing.
  terminate() {
    this.worker.terminate();
    const error = new Error('terminated');
    for (const promise of this.waiting.values()) promise.reject(error);
    this.waiting.clear();
  }
}
