#!/bin/sh
# Makes the door's four voice prompts: Mandarin speech of each file's name.
# The WAV files are kept in the repository; run this again (espeak-ng) only
# to change them. Usage: gate/Wav/make-prompts.sh
set -eu
cd "$(dirname "$0")"
for words in 会员不存在 会员不可用 会员请假 欢迎光临; do
  espeak-ng -v cmn -s 150 -w "$words.wav" "$words"
done
