// A tiny SMTP server on loopback for the tests: ESMTP with AUTH PLAIN/LOGIN, no TLS, keeps
// every message it accepts. Recipients listed in `recusar` are refused with 550.
import net from 'node:net';

export async function smtpFalso({ recusar = [] } = {}) {
  const mensagens = [];
  const logins = [];
  const servidor = net.createServer((socket) => {
    socket.setEncoding('latin1');
    let buffer = '';
    let dados = null;
    let atual = null;
    let esperaLogin = null;
    let esperaPlain = false;
    const diz = (linha) => socket.write(`${linha}\r\n`);
    diz('220 falso.test ESMTP');
    socket.on('data', (chunk) => {
      buffer += chunk;
      let fim;
      while ((fim = buffer.indexOf('\r\n')) >= 0) {
        const linha = buffer.slice(0, fim);
        buffer = buffer.slice(fim + 2);
        if (dados !== null) {
          if (linha === '.') {
            mensagens.push({ ...atual, dados: Buffer.from(dados.join('\r\n'), 'latin1').toString('utf8') });
            dados = null;
            diz('250 2.0.0 aceita');
          } else {
            dados.push(linha.startsWith('..') ? linha.slice(1) : linha);
          }
          continue;
        }
        if (esperaPlain) {
          const [, usuario, senha] = Buffer.from(linha, 'base64').toString().split('\0');
          logins.push({ usuario, senha });
          esperaPlain = false;
          diz('235 2.7.0 ok');
          continue;
        }
        if (esperaLogin) {
          esperaLogin.push(Buffer.from(linha, 'base64').toString());
          if (esperaLogin.length === 1) { diz('334 UGFzc3dvcmQ6'); continue; }
          logins.push({ usuario: esperaLogin[0], senha: esperaLogin[1] });
          esperaLogin = null;
          diz('235 2.7.0 ok');
          continue;
        }
        const [verbo] = linha.split(' ');
        switch (verbo.toUpperCase()) {
          case 'EHLO': socket.write('250-falso.test\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n'); break;
          case 'HELO': diz('250 falso.test'); break;
          case 'AUTH': {
            const partes = linha.split(' ');
            if (partes[1].toUpperCase() === 'PLAIN' && partes[2]) {
              const [, usuario, senha] = Buffer.from(partes[2], 'base64').toString().split('\0');
              logins.push({ usuario, senha });
              diz('235 2.7.0 ok');
            } else if (partes[1].toUpperCase() === 'PLAIN') {
              esperaPlain = true;   // the credentials come on the next line
              diz('334 ');
            } else {
              esperaLogin = [];
              diz('334 VXNlcm5hbWU6');
            }
            break;
          }
          case 'MAIL': atual = { de: linha.match(/<(.*)>/)[1], para: [] }; diz('250 ok'); break;
          case 'RCPT': {
            const para = linha.match(/<(.*)>/)[1];
            if (recusar.includes(para)) { diz('550 5.1.1 caixa inexistente'); break; }
            atual.para.push(para);
            diz('250 ok');
            break;
          }
          case 'DATA': dados = []; diz('354 termine com .'); break;
          case 'RSET': atual = null; diz('250 ok'); break;
          case 'NOOP': diz('250 ok'); break;
          case 'QUIT': diz('221 tchau'); socket.end(); break;
          default: diz('502 comando desconhecido');
        }
      }
    });
    socket.on('error', () => {});
  });
  await new Promise((resolve) => servidor.listen(0, '127.0.0.1', resolve));
  return {
    porta: servidor.address().port,
    mensagens,
    logins,
    fechar: () => new Promise((resolve) => servidor.close(resolve)),
  };
}

// The headers (unfolded, encoded words decoded) and the decoded parts of a MIME message.
export function lerMensagem(bruta) {
  const [cabeca, ...resto] = bruta.split('\r\n\r\n');
  const cabecalhos = {};
  for (const l of cabeca.replace(/\r\n[ \t]+/g, ' ').split('\r\n')) {
    const i = l.indexOf(':');
    cabecalhos[l.slice(0, i).toLowerCase()] = l.slice(i + 1).trim()
      .replace(/\?=\s+=\?/g, '?==?')   // blanks between encoded words are not text
      .replace(/=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=/g, (_, b) => Buffer.from(b, 'base64').toString('utf8'));
  }
  const fronteira = cabecalhos['content-type'].match(/boundary="([^"]+)"/)[1];
  const partes = resto.join('\r\n\r\n').split(`--${fronteira}`).slice(1, -1).map((p) => {
    const [h, corpo] = p.replace(/^\r\n/, '').split('\r\n\r\n');
    return { tipo: h.match(/Content-Type: ([^;\r\n]+)/i)[1], texto: Buffer.from(corpo.replace(/\s+/g, ''), 'base64').toString('utf8') };
  });
  return { cabecalhos, partes };
}
