// Tagged log lines; tests silence them. Never pass tokens or passwords here.
export type LogLevel = "info" | "warn" | "error";

let quiet = false;

export function setQuiet(q: boolean): void {
  quiet = q;
}

/**
 * Error lines a tag may print per minute. Anyone can make a handler fail (a garbage frame is enough), and
 * a log that grows with every bad frame is one more thing an attacker fills: past the budget the lines
 * are counted, and the count is printed when the next minute begins.
 */
export const ERROR_LINES_PER_MINUTE = 20;
const budgets = new Map<string, { start: number; printed: number; dropped: number }>();

function errorAllowed(tag: string, now = Date.now()): boolean {
  let b = budgets.get(tag);
  if (!b || now - b.start >= 60_000) {
    if (b?.dropped) console.error(`[${tag}] ${b.dropped} more error lines in the last minute were not printed`);
    b = { start: now, printed: 0, dropped: 0 };
    budgets.set(tag, b);
  }
  if (b.printed < ERROR_LINES_PER_MINUTE) {
    b.printed++;
    return true;
  }
  b.dropped++;
  return false;
}

export function log(tag: string, message: string, level: LogLevel = "info"): void {
  if (quiet && level === "info") return;
  if (level === "error" && !errorAllowed(tag)) return;
  const line = `[${tag}] ${message}`;
  if (level === "error") console.error(line);
  else if (level === "warn") console.warn(line);
  else console.log(line);
}

const text = (args: unknown[]) => args.map((a) => (a instanceof Error ? a.stack : String(a))).join(" ");

/** The framework's logger: its errors (bad frames among them) share the error budget. */
export const frameworkLogger = {
  debug: () => {},
  trace: () => {},
  info: (...args: unknown[]) => log("Colyseus", text(args)),
  warn: (...args: unknown[]) => log("Colyseus", text(args), "warn"),
  error: (...args: unknown[]) => log("Colyseus", text(args), "error"),
};
