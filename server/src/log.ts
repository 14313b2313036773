// Tagged log lines; tests silence them. Never pass tokens or passwords here.
export type LogLevel = "info" | "warn" | "error";

let quiet = false;

export function setQuiet(q: boolean): void {
  quiet = q;
}

export function log(tag: string, message: string, level: LogLevel = "info"): void {
  if (quiet && level === "info") return;
  const line = `[${tag}] ${message}`;
  if (level === "error") console.error(line);
  else if (level === "warn") console.warn(line);
  else console.log(line);
}
