// Pluggable SMS delivery of verification codes.
import type { Presence } from "@colyseus/core";
import { log } from "../log.js";

export interface SmsSender {
  send(phone: string, code: string, purpose: string): Promise<void>;
  /** The last code sent to a number (development sender only). */
  latest?(phone: string): Promise<string | undefined>;
}

/** Prints each code on a line of its own (scripts/run.sh shows these lines at the terminal) and keeps
 * the latest one per number for GET /dev/sms, in the presence that every server process shares. */
export class DevSmsSender implements SmsSender {
  constructor(private presence: Presence, private ttlSeconds = 3600) {}
  async send(phone: string, code: string, purpose: string): Promise<void> {
    await this.presence.setex(`carrom:devsms:${phone}`, code, this.ttlSeconds);
    const what = purpose === "signup" ? "sign-up" : purpose === "recovery" ? "password reset" : purpose;
    log("DevSMS", `SMS to ${phone}: your ${what} code is ${code}`);
  }
  async latest(phone: string): Promise<string | undefined> {
    return ((await this.presence.get(`carrom:devsms:${phone}`)) as string | null) ?? undefined;
  }
}

/** Without a configured provider the codes cannot be delivered; the attempt is logged without the code. */
export class NoSmsSender implements SmsSender {
  async send(phone: string, _code: string, purpose: string): Promise<void> {
    log("SMS", `no SMS provider configured; ${purpose} code for ${phone} not delivered`, "warn");
  }
}
