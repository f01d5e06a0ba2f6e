// Where the module's entry and manifest are, as source and as built package.
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

export const moduleFolder = resolve(dirname(fileURLToPath(import.meta.url)), "..");

export const sourceModule = {
  entry: join(moduleFolder, "src", "main.js"),
  manifest: join(moduleFolder, "companion", "manifest.json"),
};

// The package as companion-module-build lays it out (unpacked into `folder`).
export function builtModule(folder) {
  return { entry: join(folder, "pkg", "main.js"), manifest: join(folder, "pkg", "companion", "manifest.json") };
}
