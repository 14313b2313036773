// Stored pictures (avatars, invoices, announcements) on disk under dataDir/images, served by address.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import type { AppContext } from "../context.js";
import { fail } from "../http/errors.js";
import { nowIso } from "./util.js";

const TYPES: Record<string, { ext: string; magic: (b: Buffer) => boolean }> = {
  "image/jpeg": { ext: "jpg", magic: (b) => b.length > 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff },
  "image/png": { ext: "png", magic: (b) => b.length > 8 && b.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) },
};

export interface StoredImage {
  id: string;
  content_type: string;
  file_name: string;
  size: number;
}

export class ImageService {
  private dir: string;
  private q;
  constructor(private ctx: AppContext) {
    this.dir = path.join(ctx.settings.dataDir, "images");
    fs.mkdirSync(this.dir, { recursive: true });
    this.q = {
      insert: ctx.db.prepare("INSERT INTO images (id, owner_id, kind, content_type, file_name, size, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
      get: ctx.db.prepare("SELECT id, content_type, file_name, size FROM images WHERE id = ?"),
      remove: ctx.db.prepare("DELETE FROM images WHERE id = ?"),
    };
  }

  /** Decodes and checks an upload ({contentType, data: Base64}) and stores it; returns the image id. */
  storeBase64(ownerId: string, kind: string, contentType: unknown, data: unknown): string {
    if (typeof data !== "string" || data.length === 0) throw fail(400, "No image");
    const type = typeof contentType === "string" && contentType ? contentType.toLowerCase() : "image/jpeg";
    const t = TYPES[type];
    if (!t) throw fail(415, "Unsupported image type");
    if (data.length > Math.ceil((this.ctx.settings.maxImageBytes * 4) / 3) + 4) throw fail(413, "Image too large");
    if (!/^[A-Za-z0-9+/]+={0,2}$/.test(data.replace(/\s+/g, ""))) throw fail(400, "Image data is not valid Base64");
    const bytes = Buffer.from(data, "base64");
    if (bytes.length === 0) throw fail(400, "No image");
    if (bytes.length > this.ctx.settings.maxImageBytes) throw fail(413, "Image too large");
    if (!t.magic(bytes)) throw fail(400, "Image data does not match its content type");
    const id = crypto.randomBytes(16).toString("hex");
    const fileName = `${id}.${t.ext}`;
    fs.writeFileSync(path.join(this.dir, fileName), bytes);
    this.q.insert.run(id, ownerId, kind, type, fileName, bytes.length, nowIso());
    return id;
  }

  /** Removes an image no record refers to any more: its row and its file. */
  remove(id: string): void {
    const img = this.get(id);
    if (!img) return;
    this.q.remove.run(id);
    fs.rmSync(img.path, { force: true });
  }

  get(id: string): (StoredImage & { path: string }) | undefined {
    if (!/^[0-9a-f]{32}$/.test(id)) return undefined;
    const r = this.q.get.get(id) as StoredImage | undefined;
    return r ? { ...r, path: path.join(this.dir, r.file_name) } : undefined;
  }

  /** The path under which the image is served, without an origin. */
  servedPath(id: string): string {
    return `/images/${id}`;
  }

  /** The address under which the image is served. */
  url(id: string, origin?: string): string {
    return `${origin ?? this.ctx.origin()}${this.servedPath(id)}`;
  }
}
