// Small helpers shared by the services.
import crypto from "node:crypto";

export const nowIso = () => new Date().toISOString();

export const newId = () => crypto.randomUUID();

const CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

/** A random code of upper-case letters and digits without look-alikes (0/O, 1/I). */
export function randomCode(length: number): string {
  const bytes = crypto.randomBytes(length);
  let s = "";
  for (let i = 0; i < length; i++) s += CODE_ALPHABET[bytes[i] % CODE_ALPHABET.length];
  return s;
}

export const bool = (v: unknown) => v === 1 || v === true;
