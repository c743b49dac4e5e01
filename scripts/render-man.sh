#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders a man page as plain UTF-8 text, the way the repository keeps the
# script reference readable (docs/kador-script.txt):
#   scripts/render-man.sh packaging/kador-script.5 > docs/kador-script.txt
# The test suite renders it the same way and compares.
set -e
groff -k -man -Tutf8 -P-cbou -rLL=78n -rcR=1 "$1" | cat -s
