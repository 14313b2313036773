// Secrets that may come from settings or are generated once into the data directory.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { log } from "../log.js";

/** The setting when given, else the content of dataDir/fileName, created with a random value on first use. */
export function loadOrCreateSecret(dataDir: string, fileName: string, given: string | undefined, what: string): string {
  if (given) return given;
  const file = path.join(dataDir, fileName);
  try {
    const v = fs.readFileSync(file, "utf8").trim();
    if (v) return v;
  } catch {
    // created below
  }
  const v = crypto.randomBytes(32).toString("hex");
  fs.mkdirSync(dataDir, { recursive: true });
  fs.writeFileSync(file, v + "\n", { mode: 0o600 });
  log("Auth", `generated ${what} into ${file}`);
  return v;
}
