# make run  : install what is missing, build, run quarnel here
# make test : install what is missing, build, run every test
BUILD    ?= build
PACKAGES := g++ cmake make pkg-config libginac-dev libgtest-dev
# pdflatex lets the tests compile the LaTeX the programs write
TEST_PACKAGES := texlive-latex-base
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps test-deps configure build run test bench clean

all: build

deps test-deps:
	@missing=""; \
	for p in $(if $(filter test-deps,$@),$(TEST_PACKAGES),$(PACKAGES)); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; \
	  elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then SUDO="sudo"; \
	  else echo "missing packages:$$missing"; \
	       echo "install them with: sudo apt-get update && sudo apt-get install -y$$missing"; exit 1; fi; \
	  echo "installing:$$missing"; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/engine/quarnel

test: build test-deps
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	bash bench/run_all.sh $(BUILD)

clean:
	rm -rf $(BUILD)
