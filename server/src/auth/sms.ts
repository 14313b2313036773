// Pluggable SMS delivery of verification codes.
import { log } from "../log.js";

export interface SmsSender {
  send(phone: string, code: string, purpose: string): Promise<void>;
  /** The last code sent to a number (development sender only). */
  latest?(phone: string): string | undefined;
}

/** Prints each code on a line of its own (scripts/run.sh shows these lines at the terminal) and keeps
 * the latest one per number for GET /dev/sms. */
export class DevSmsSender implements SmsSender {
  private codes = new Map<string, string>();
  async send(phone: string, code: string, purpose: string): Promise<void> {
    this.codes.set(phone, code);
    const what = purpose === "signup" ? "sign-up" : purpose === "recovery" ? "password reset" : purpose;
    log("DevSMS", `SMS to ${phone}: your ${what} code is ${code}`);
  }
  latest(phone: string): string | undefined {
    return this.codes.get(phone);
  }
}

/** Without a configured provider the codes cannot be delivered; the attempt is logged without the code. */
export class NoSmsSender implements SmsSender {
  async send(phone: string, _code: string, purpose: string): Promise<void> {
    log("SMS", `no SMS provider configured; ${purpose} code for ${phone} not delivered`, "warn");
  }
}
