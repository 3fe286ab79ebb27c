// Reads back every <name>.pgn of a directory with chess.js and compares the
// moves, tags, comments and final placement with <name>.json.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

let Chess;
try {
  ({ Chess } = await import('chess.js'));
} catch (error) {
  console.error('chess.js is missing: run scripts/deps.sh (npm ci in tests/chess/pgncheck)');
  process.exit(1);
}

const dir = process.argv[2];
const names = readdirSync(dir).filter((f) => f.endsWith('.pgn'));
let failures = 0;
const fail = (name, what, got, want) => {
  failures++;
  console.error(`${name}: ${what}\n  got:  ${JSON.stringify(got)}\n  want: ${JSON.stringify(want)}`);
};

for (const file of names) {
  const name = file.slice(0, -4);
  const pgn = readFileSync(join(dir, file), 'utf8');
  const want = JSON.parse(readFileSync(join(dir, name + '.json'), 'utf8'));
  const chess = new Chess();
  try {
    chess.loadPgn(pgn);
  } catch (error) {
    fail(name, 'not readable', error.message, 'a game');
    continue;
  }
  const history = chess.history();
  if (JSON.stringify(history) !== JSON.stringify(want.sans)) fail(name, 'moves', history, want.sans);
  const headers = chess.getHeaders();
  for (const [tag, value] of Object.entries(want.tags))
    if (headers[tag] !== value) fail(name, `tag ${tag}`, headers[tag], value);
  if (!/^\d{4}\.\d{2}\.\d{2}$/.test(headers.Date ?? '')) fail(name, 'tag Date', headers.Date, 'yyyy.mm.dd');
  const comments = chess.getComments().map((c) => c.comment);
  if (JSON.stringify(comments) !== JSON.stringify(want.comments))
    fail(name, 'comments', comments, want.comments);
  const placement = chess.fen().split(' ')[0];
  if (placement !== want.placement) fail(name, 'final placement', placement, want.placement);
  const longest = Math.max(...pgn.split('\r\n').map((line) => line.length));
  if (longest > 79) fail(name, 'longest line', longest, 79);
  console.log(`ok ${name}: ${history.length} plies`);
}

if (names.length === 0) fail(dir, 'samples', 0, 'some');
process.exit(failures ? 1 : 0);
