// Announcements, welcome banners, the app configuration and maintenance through the admin API.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { ADMIN_TOKEN, TINY_JPEG_B64, startTestServer, type TestServer } from "./helpers.js";
import { until } from "./roomsHarness.js";

/** An admin POST that reaches the server under another host name (fetch cannot set Host). */
function adminPostAs(t: TestServer, host: string, path: string, body: unknown): Promise<number> {
  const data = JSON.stringify(body);
  return new Promise((resolve, reject) => {
    const req = http.request(t.url + path, {
      method: "POST",
      headers: { Host: host, Authorization: `Bearer ${ADMIN_TOKEN}`, "Content-Type": "application/json", "Content-Length": Buffer.byteLength(data) },
    });
    req.on("response", (res) => {
      res.resume();
      res.on("end", () => resolve(res.statusCode ?? 0));
    });
    req.on("error", reject);
    req.end(data);
  });
}

describe("content and admin", () => {
  let t: TestServer;
  before(async () => {
    t = await startTestServer();
  });
  after(() => t.stop());

  test("announcement: none, published, replaced, cleared", async () => {
    const none = await t.call("GET", "/announcement/active");
    assert.equal(none.status, 200);
    assert.equal(none.text, "null");
    const pub = await t.admin("POST", "/admin/announcement", { imageUrl: "https://example.invalid/a.png" });
    assert.equal(pub.status, 201, pub.text);
    const a = await t.call("GET", "/announcement/active");
    assert.deepEqual(a.body, { id: pub.body.id, imageUrl: "https://example.invalid/a.png" });
    const up = await t.admin("POST", "/admin/announcement", { contentType: "image/jpeg", data: TINY_JPEG_B64 });
    assert.equal(up.status, 201);
    const b = await t.call("GET", "/announcement/active");
    assert.equal(b.body.id, up.body.id);
    assert.equal((await fetch(b.body.imageUrl)).status, 200, "an uploaded picture is served");
    assert.equal((await t.admin("DELETE", "/admin/announcement")).status, 200);
    assert.equal((await t.call("GET", "/announcement/active")).text, "null");
    assert.equal((await t.admin("POST", "/admin/announcement", { imageUrl: "javascript:alert(1)" })).status, 400);
  });

  test("welcome banner with a link", async () => {
    assert.equal((await t.call("GET", "/welcome-banner/active")).text, "null");
    const pub = await t.admin("POST", "/admin/welcome-banner", { imageUrl: "https://example.invalid/b.png", linkUrl: "https://example.invalid/offer" });
    assert.equal(pub.status, 201);
    const b = await t.call("GET", "/welcome-banner/active");
    assert.deepEqual(b.body, { imageUrl: "https://example.invalid/b.png", linkUrl: "https://example.invalid/offer" });
    await t.admin("DELETE", "/admin/welcome-banner");
    assert.equal((await t.call("GET", "/welcome-banner/active")).text, "null");
  });

  test("an uploaded picture is addressed under the reader's origin, not the publishing admin's", async () => {
    for (const [path, read] of [["/admin/announcement", "/announcement/active"], ["/admin/welcome-banner", "/welcome-banner/active"]]) {
      assert.equal(await adminPostAs(t, "admin.internal:9999", path, { contentType: "image/jpeg", data: TINY_JPEG_B64 }), 201);
      const active = await t.call("GET", read);
      assert.ok(active.body.imageUrl.startsWith(`${t.url}/images/`), `${read} gave ${active.body.imageUrl}`);
      assert.equal((await fetch(active.body.imageUrl)).status, 200);
    }
    await t.admin("DELETE", "/admin/announcement");
    await t.admin("DELETE", "/admin/welcome-banner");
  });

  test("maintenance and the app configuration", async () => {
    const seen: unknown[] = [];
    t.server.ctx.events.on("maintenance", (on: boolean, msg: string) => seen.push([on, msg]));
    const m = await t.admin("POST", "/admin/maintenance", { maintenanceMode: true, maintenanceMessage: "Back at 5" });
    assert.equal(m.status, 200);
    let cfg = await t.call("GET", "/app-config");
    assert.equal(cfg.body.maintenanceMode, true);
    assert.equal(cfg.body.maintenanceMessage, "Back at 5");
    assert.ok(t.server.ctx.services.content.isMaintenance());
    await t.admin("POST", "/admin/maintenance", { maintenanceMode: false });
    // Events reach every process through the shared presence, in the order they were raised.
    await until(() => seen.length >= 2, "both maintenance events");
    assert.deepEqual(seen, [[true, "Back at 5"], [false, "Back at 5"]]);

    const sha = "ab".repeat(32);
    const put = await t.admin("PUT", "/admin/app-config", { minVersion: "1.2.0", apkUrl: "https://example.invalid/app.apk", apkSizeBytes: 1234, apkSha256: sha });
    assert.equal(put.status, 200, put.text);
    cfg = await t.call("GET", "/app-config");
    assert.equal(cfg.body.minVersion, "1.2.0");
    assert.equal(cfg.body.apkSizeBytes, 1234);
    assert.equal(cfg.body.apkSha256, sha);
    assert.equal(cfg.body.maintenanceMode, false);
    assert.equal(cfg.body.minBalanceAfterWithdraw, t.server.ctx.settings.minBalanceAfterWithdraw);
    assert.equal((await t.admin("PUT", "/admin/app-config", { apkSizeBytes: "big" })).status, 400);
    assert.equal((await t.admin("PUT", "/admin/app-config", { apkSha256: "xyz" })).status, 400);
    assert.equal((await t.admin("POST", "/admin/maintenance", {})).status, 400);
  });

  test("admin lookups refuse unknown players and bad input", async () => {
    assert.equal((await t.admin("GET", "/admin/users/nobody")).status, 404);
    assert.equal((await t.admin("POST", "/admin/withdrawals/nope/approve", {})).status, 404);
    assert.equal((await t.admin("POST", "/admin/invoices/nope/approve", { coins: 5 })).status, 404);
    assert.equal((await t.admin("GET", "/admin/invoices?status=maybe")).status, 400);
  });
});
