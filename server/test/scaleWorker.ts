// The second server process of a test server in the two-process run (CARROM_TEST_SCALE=1): the same
// settings as the test's own process, given as JSON, on the shared database and Redis.
import { startServer } from "#src/index.js";

const options = JSON.parse(process.env.CARROM_TEST_WORKER_OPTIONS ?? "{}");
const server = await startServer(options);
process.stdout.write(`worker listening on ${server.url}\n`);
process.on("SIGTERM", () => {
  server.close().then(
    () => process.exit(0),
    () => process.exit(1),
  );
});
