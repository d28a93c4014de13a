/// <reference types="vitest/config" />
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import tailwindcss from '@tailwindcss/vite'
import { fileURLToPath, URL } from 'node:url'
import { resolve } from 'node:path'
import { versionJson } from './build/versionJson.js'
import { appShellPage } from './build/appShellPage.js'

const here = fileURLToPath(new URL('.', import.meta.url))

export default defineConfig({
  root: here,
  publicDir: resolve(here, '../assets'),
  plugins: [vue(), tailwindcss(), versionJson({ packageJson: resolve(here, 'package.json'), cwd: here }), appShellPage()],
  resolve: {
    alias: { '@': here },
  },
  server: { port: 7004, strictPort: true },
  build: {
    outDir: resolve(here, 'dist'),
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**'],
    restoreMocks: true,
  },
})
