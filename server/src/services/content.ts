// The app configuration (version gate, update package, maintenance switch), announcements and welcome banners.
import type { AppContext } from "../context.js";
import { fail } from "../http/errors.js";
import { bool, newId, nowIso } from "./util.js";

export interface AppConfigDto {
  minVersion: string;
  storeUrl: string;
  apkUrl: string;
  apkSizeBytes: number;
  apkSha256: string;
  maintenanceMode: boolean;
  maintenanceMessage: string;
  /** The withdrawal rule's minimum, published so the client greys out what the server would refuse. */
  minBalanceAfterWithdraw: number;
}

interface ConfigRow {
  min_version: string;
  store_url: string;
  apk_url: string;
  apk_size_bytes: number;
  apk_sha256: string;
  maintenance_mode: number;
  maintenance_message: string;
}

const TEXT_FIELDS: Record<string, keyof ConfigRow> = {
  minVersion: "min_version",
  storeUrl: "store_url",
  apkUrl: "apk_url",
  apkSha256: "apk_sha256",
  maintenanceMessage: "maintenance_message",
};

export class ContentService {
  private q;
  constructor(private ctx: AppContext) {
    const db = ctx.db;
    this.q = {
      config: db.prepare("SELECT * FROM app_config WHERE id = 1"),
      saveConfig: db.prepare(`UPDATE app_config SET min_version = ?, store_url = ?, apk_url = ?, apk_size_bytes = ?, apk_sha256 = ?,
        maintenance_mode = ?, maintenance_message = ?, updated_at = ? WHERE id = 1`),
      activeAnnouncement: db.prepare("SELECT id, image_url FROM announcements WHERE active = 1 ORDER BY created_at DESC, rowid DESC LIMIT 1"),
      clearAnnouncements: db.prepare("UPDATE announcements SET active = 0 WHERE active = 1"),
      insertAnnouncement: db.prepare("INSERT INTO announcements (id, image_url, active, created_at) VALUES (?, ?, 1, ?)"),
      activeBanner: db.prepare("SELECT id, image_url, link_url FROM welcome_banners WHERE active = 1 ORDER BY created_at DESC, rowid DESC LIMIT 1"),
      clearBanners: db.prepare("UPDATE welcome_banners SET active = 0 WHERE active = 1"),
      insertBanner: db.prepare("INSERT INTO welcome_banners (id, image_url, link_url, active, created_at) VALUES (?, ?, ?, 1, ?)"),
    };
  }

  appConfig(): AppConfigDto {
    const r = this.q.config.get() as ConfigRow;
    return {
      minVersion: r.min_version,
      storeUrl: r.store_url,
      apkUrl: r.apk_url,
      apkSizeBytes: r.apk_size_bytes,
      apkSha256: r.apk_sha256,
      maintenanceMode: bool(r.maintenance_mode),
      maintenanceMessage: r.maintenance_message,
      minBalanceAfterWithdraw: this.ctx.settings.minBalanceAfterWithdraw,
    };
  }

  isMaintenance(): boolean {
    return this.appConfig().maintenanceMode;
  }

  /** Changes the given fields of the app configuration; raises "maintenance" when the switch or its message changes. */
  updateAppConfig(patch: Record<string, unknown>): AppConfigDto {
    const before = this.q.config.get() as ConfigRow;
    const row: ConfigRow = { ...before };
    for (const [key, col] of Object.entries(TEXT_FIELDS)) {
      if (patch[key] === undefined) continue;
      if (typeof patch[key] !== "string") throw fail(400, `${key} must be text`);
      (row[col] as string) = patch[key] as string;
    }
    if (patch.apkSizeBytes !== undefined) {
      const n = patch.apkSizeBytes;
      if (typeof n !== "number" || !Number.isInteger(n) || n < 0) throw fail(400, "apkSizeBytes must be a whole number");
      row.apk_size_bytes = n;
    }
    if (patch.maintenanceMode !== undefined) {
      if (typeof patch.maintenanceMode !== "boolean") throw fail(400, "maintenanceMode must be true or false");
      row.maintenance_mode = patch.maintenanceMode ? 1 : 0;
    }
    if (row.apk_sha256 && !/^[0-9a-fA-F]{64}$/.test(row.apk_sha256)) throw fail(400, "apkSha256 must be 64 hexadecimal digits");
    this.q.saveConfig.run(row.min_version, row.store_url, row.apk_url, row.apk_size_bytes, row.apk_sha256,
      row.maintenance_mode, row.maintenance_message, nowIso());
    const after = this.appConfig();
    if (before.maintenance_mode !== row.maintenance_mode || before.maintenance_message !== row.maintenance_message)
      this.ctx.events.emit("maintenance", after.maintenanceMode, after.maintenanceMessage);
    return after;
  }

  /**
   * An image address from the body to store: imageUrl as given, or the served path of an uploaded picture
   * ({contentType, data}). A path gets the reader's origin when read, so the admin's own host never reaches players.
   */
  private imageAddress(body: Record<string, unknown>, kind: string): string {
    if (typeof body.data === "string" && body.data) {
      const id = this.ctx.services.images.storeBase64("admin", kind, body.contentType, body.data);
      return this.ctx.services.images.servedPath(id);
    }
    if (typeof body.imageUrl === "string" && /^https?:\/\//.test(body.imageUrl)) return body.imageUrl;
    throw fail(400, "imageUrl (an http or https address) or an uploaded image is required");
  }

  private resolve(stored: string, origin?: string): string {
    return stored.startsWith("/") ? `${origin ?? this.ctx.origin()}${stored}` : stored;
  }

  activeAnnouncement(origin?: string): { id: string; imageUrl: string } | null {
    const r = this.q.activeAnnouncement.get() as { id: string; image_url: string } | undefined;
    return r ? { id: r.id, imageUrl: this.resolve(r.image_url, origin) } : null;
  }

  publishAnnouncement(body: Record<string, unknown>, origin?: string) {
    const stored = this.imageAddress(body, "announcement");
    const id = newId();
    this.ctx.db.transaction(() => {
      this.q.clearAnnouncements.run();
      this.q.insertAnnouncement.run(id, stored, nowIso());
    })();
    return { id, imageUrl: this.resolve(stored, origin) };
  }

  clearAnnouncement(): void {
    this.q.clearAnnouncements.run();
  }

  activeBanner(origin?: string): { imageUrl: string; linkUrl: string } | null {
    const r = this.q.activeBanner.get() as { image_url: string; link_url: string } | undefined;
    return r ? { imageUrl: this.resolve(r.image_url, origin), linkUrl: r.link_url } : null;
  }

  publishBanner(body: Record<string, unknown>, origin?: string) {
    const stored = this.imageAddress(body, "banner");
    const linkUrl = typeof body.linkUrl === "string" ? body.linkUrl : "";
    if (linkUrl && !/^https?:\/\//.test(linkUrl)) throw fail(400, "linkUrl must be an http or https address");
    this.ctx.db.transaction(() => {
      this.q.clearBanners.run();
      this.q.insertBanner.run(newId(), stored, linkUrl, nowIso());
    })();
    return { imageUrl: this.resolve(stored, origin), linkUrl };
  }

  clearBanner(): void {
    this.q.clearBanners.run();
  }
}
