#!/usr/bin/env bash
# The demo harvest: runs the tool against the local demo portal on loopback.
echo "The demo harvest arrives with the harvest run; until then, 'bash scripts/test.sh' runs the tests."
