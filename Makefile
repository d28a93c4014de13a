# Quorvel Mail: the two commands of the README (`make run`, `make test`) and the
# steps they are made of. Every step installs what it needs when it is missing,
# so both commands work on a fresh Debian 12 machine as root.

SHELL := /bin/bash
.DEFAULT_GOAL := help

BUILD_DIR      ?= build
BUILD_TYPE     ?= Release
JOBS           ?= $(shell nproc)
SERVICE_LISTEN ?= 127.0.0.1:7010
RUN_DATA       ?= $(HOME)/.local/share/quorvel-mail-service
DEMO_PASSWORD  ?= quorvel-demo
# `test` builds the interface with its test hooks; `run` builds the release interface.
UI_MODE        ?= production

APT_PACKAGES := build-essential cmake ninja-build pkg-config git nodejs \
  libwebkit2gtk-4.1-dev libgtk-3-dev libsodium-dev libbrotli-dev libcurl4-openssl-dev \
  nlohmann-json3-dev zlib1g-dev libgtest-dev libgmock-dev libgmime-3.0-dev libcpp-httplib-dev libsqlite3-dev \
  webkit2gtk-driver xvfb xauth x11-apps imagemagick chromium fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji minisign ccache xdotool \
  dovecot-sieve libxml2-dev

SERVICE_BIN := $(BUILD_DIR)/service/quorvel-mail-service
HOST_BIN    := $(BUILD_DIR)/host/quorvel-mail

# ccache keys compile results by paths relative to the checkout, so rebuilds in
# another clone or worktree of the repository reuse them.
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: help run test deps deps-apt deps-npm ui build cpp test-cpp test-ui test-e2e clean

help:
	@echo "make run   - build and start Quorvel Mail with the local mail service and demo mail"
	@echo "make test  - build and run every test (C++, interface, end to end)"

# ---------------------------------------------------------------- dependencies

deps: deps-apt deps-npm

deps-apt:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:" $$missing; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi

deps-npm: ui/node_modules/.package-lock.json e2e/node_modules/.package-lock.json

ui/node_modules/.package-lock.json: ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund
	@touch $@

e2e/node_modules/.package-lock.json: e2e/package-lock.json
	cd e2e && npm ci --no-audit --no-fund
	@touch $@

# ---------------------------------------------------------------- build

ui: deps
	cd ui && npx vite build --mode $(UI_MODE)

cpp: deps ui
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUORVEL_UI_DIST=$(CURDIR)/ui/dist \
	  $$(command -v ccache >/dev/null && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: cpp

# ---------------------------------------------------------------- run

run: build
	@./scripts/run.sh "$(SERVICE_BIN)" "$(HOST_BIN)" "$(SERVICE_LISTEN)" "$(RUN_DATA)" "$(DEMO_PASSWORD)"

# ---------------------------------------------------------------- test

test:
	$(MAKE) --no-print-directory build UI_MODE=test
	$(MAKE) --no-print-directory test-cpp test-ui test-e2e

test-cpp:
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-ui:
	cd ui && npx vue-tsc --noEmit -p tsconfig.json && npx vitest run

test-e2e:
	cd e2e && BUILD_DIR=$(CURDIR)/$(BUILD_DIR) node --test --test-concurrency=1 browser/*.test.mjs desktop/*.test.mjs

clean:
	rm -rf $(BUILD_DIR) ui/dist
