// Which device a user is playing on; the presence room claims and releases it.
export class DeviceSessions {
  private active = new Map<string, { deviceId: string; since: number }>();

  /** Marks deviceId as the user's live device (the presence room calls this on join). */
  claim(userId: string, deviceId: string): void {
    this.active.set(userId, { deviceId, since: Date.now() });
  }

  /** Forgets the device when it is still the live one (the presence room calls this on leave). */
  release(userId: string, deviceId: string): void {
    if (this.active.get(userId)?.deviceId === deviceId) this.active.delete(userId);
  }

  activeDevice(userId: string): string | undefined {
    return this.active.get(userId)?.deviceId;
  }

  /** True when the user is live on another device than deviceId. */
  isBlocked(userId: string, deviceId: string): boolean {
    const a = this.active.get(userId);
    return !!a && !!deviceId && a.deviceId !== deviceId;
  }
}
