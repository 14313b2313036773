// In-memory fixed-window counters keyed by text (phone, address, identity).
export class RateLimiter {
  private windows = new Map<string, { start: number; count: number }>();

  /** Counts one hit; returns 0 when allowed, else the seconds until the window ends (the hit is not counted). */
  hit(key: string, max: number, windowSeconds: number, now = Date.now()): number {
    const w = this.windows.get(key);
    if (!w || now - w.start >= windowSeconds * 1000) {
      this.windows.set(key, { start: now, count: 1 });
      this.sweep(now);
      return 0;
    }
    if (w.count >= max) return Math.max(1, Math.ceil((w.start + windowSeconds * 1000 - now) / 1000));
    w.count++;
    return 0;
  }

  /** Seconds until a further hit would be allowed, without counting one. */
  peek(key: string, max: number, windowSeconds: number, now = Date.now()): number {
    const w = this.windows.get(key);
    if (!w || now - w.start >= windowSeconds * 1000 || w.count < max) return 0;
    return Math.max(1, Math.ceil((w.start + windowSeconds * 1000 - now) / 1000));
  }

  reset(key: string): void {
    this.windows.delete(key);
  }

  private sweep(now: number): void {
    if (this.windows.size < 10000) return;
    for (const [k, w] of this.windows) if (now - w.start > 24 * 3600 * 1000) this.windows.delete(k);
  }
}
