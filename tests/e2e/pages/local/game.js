// The game scenario (pages/scenarios/game.js), in the local front end.
{
  const script = document.createElement('script');
  script.src = `${e2eHost}/scenarios/game.js`;
  document.head.append(script);
}
