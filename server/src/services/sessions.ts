// Which device a user is playing on; the presence room claims and releases it. Kept in the room server's
// presence (Redis when several processes share it), so that every process answers the same; a claim lives
// CLAIM_SECONDS unless its presence room renews it, so a process that dies lets its players back in.
import type { Presence } from "@colyseus/core";

export const CLAIM_SECONDS = 30;
const key = (userId: string) => `carrom:device:${userId}`;

export class DeviceSessions {
  constructor(private presence: Presence) {}

  /** Marks deviceId as the user's live device (the presence room calls this on join, and again to renew it). */
  async claim(userId: string, deviceId: string): Promise<void> {
    await this.presence.setex(key(userId), deviceId, CLAIM_SECONDS);
  }

  /** Forgets the device when it is still the live one (the presence room calls this on leave). */
  async release(userId: string, deviceId: string): Promise<void> {
    if ((await this.activeDevice(userId)) === deviceId) await this.presence.del(key(userId));
  }

  async activeDevice(userId: string): Promise<string | undefined> {
    const v = (await this.presence.get(key(userId))) as string | null | undefined;
    return v ?? undefined;
  }

  /** True when the user is live on another device than deviceId. */
  async isBlocked(userId: string, deviceId: string): Promise<boolean> {
    const a = await this.activeDevice(userId);
    return a !== undefined && !!deviceId && a !== deviceId;
  }
}
