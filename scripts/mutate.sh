#!/usr/bin/env bash
# Mutation run: applies each small bug of tools/mutants.tsv in turn, builds build-mutants/,
# runs the tests, reverts, and prints which were killed. Not part of the test suite or CI.
# `scripts/mutate.sh --help` for the options (one mutant by id, --list, --tests-regex, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 tools/mutate.py "$@"
